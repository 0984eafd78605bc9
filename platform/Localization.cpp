/*
 * Looks up texts by language and key in nested maps, with the first language added as the
 * fallback. SetEntry adds an unknown language by itself, so a table can be filled without calling
 * AddLanguage first. Lookups are const but record what was already reported in warned_.
 */
#include "platform/Localization.h"

#include <algorithm>

#include "platform/Log.h"

namespace anvil {

void Localization::AddLanguage(const std::string& name) {
  if (HasLanguage(name)) return;
  languages_.push_back(name);
  // Creates an empty table, so that entries_.at() on the fallback's name cannot throw even before
  // any text is set.
  entries_[name];
  if (current_.empty()) current_ = name;
}

void Localization::SetEntry(const std::string& language, const std::string& key, std::string text) {
  AddLanguage(language);
  if (text.empty()) {
    entries_[language].erase(key);
  } else {
    entries_[language][key] = std::move(text);
  }
}

bool Localization::HasLanguage(const std::string& name) const {
  return std::find(languages_.begin(), languages_.end(), name) != languages_.end();
}

bool Localization::HasKey(const std::string& key) const {
  if (languages_.empty()) return false;
  const auto& fallback = entries_.at(languages_.front());
  return fallback.find(key) != fallback.end();
}

bool Localization::SetCurrentLanguage(const std::string& name) {
  if (!HasLanguage(name)) return false;
  if (name == current_) return true;
  // Set before the event, so handlers that call Get already read the new language.
  current_ = name;
  changed_.Raise();
  return true;
}

std::string Localization::Get(const std::string& language, const std::string& key) const {
  if (auto it = entries_.find(language); it != entries_.end()) {
    if (auto e = it->second.find(key); e != it->second.end()) return e->second;
  }
  if (!languages_.empty()) {
    const std::string& fallbackName = languages_.front();
    const auto& fallback = entries_.at(fallbackName);
    if (auto e = fallback.find(key); e != fallback.end()) {
      if (warned_.insert({language, key}).second) {
        Log::Info("text \"" + key + "\" has no " + language + " entry; " + fallbackName + " is shown");
      }
      return e->second;
    }
  }
  // The pair names no language, so a key missing everywhere is reported once, whichever languages
  // ask.
  if (warned_.insert({std::string(), key}).second) Log::Warning("no text \"" + key + "\" in the language table");
  return key;
}

}  // namespace anvil
