#pragma once
#include <array>
#include <string>
#include <string_view>

namespace anvil {

// The languages of the game by language number (the "LangNum" tag), as the language table names them.
inline constexpr std::array<const char*, 15> LANGUAGE_NAMES = {
    "English", "Korean",  "French",  "German",  "Indonesian",        "Italian",            "Japanese", "Portuguese",
    "Russian", "Spanish", "Turkish", "ChineseSimplified", "ChineseTraditional", "Thai", "Vietnamese"};
// The number of English, which every text falls back to.
inline constexpr int LANGUAGE_ENGLISH = 0;

// The language number of a device locale code ("fr", "fr-FR", "zh_TW", "zh-Hant-HK"); 0 (English) for a
// language the game does not have.
int LanguageNumberOfDevice(std::string_view code);
// True for a language number the game has.
inline bool IsLanguageNumber(int number) { return number >= 0 && number < static_cast<int>(LANGUAGE_NAMES.size()); }

}  // namespace anvil
