#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Event.h"

namespace anvil {

// The localization service: texts by key for each language of a table, and the current language by name.
// The first language added is the fallback: an entry another language lacks is taken from it (logged once
// per language and key), and a key the fallback lacks shows as the key itself (logged once).
class Localization {
 public:
  // Adds a language by name (once; the first one is the fallback and starts as the current one).
  void AddLanguage(const std::string& name);
  // Sets the text of `key` in `language`; an empty text counts as missing.
  void SetEntry(const std::string& language, const std::string& key, std::string text);

  // The languages in the order they were added.
  const std::vector<std::string>& Languages() const { return languages_; }
  // True when the table has this language.
  bool HasLanguage(const std::string& name) const;
  // True when the fallback language has this key.
  bool HasKey(const std::string& key) const;

  // The current language's name (empty before any language was added).
  const std::string& CurrentLanguage() const { return current_; }
  // Makes `name` the current language and raises LanguageChanged when it changed; false (and no change)
  // when the table has no such language.
  bool SetCurrentLanguage(const std::string& name);

  // The text of `key` in the current language, with the fallback described above.
  std::string Get(const std::string& key) const { return Get(current_, key); }
  // The text of `key` in `language`, with the same fallback.
  std::string Get(const std::string& language, const std::string& key) const;

  // Raised after the current language changed; the texts on screen refresh on it.
  Event<>& LanguageChanged() { return changed_; }

 private:
  std::vector<std::string> languages_;
  std::map<std::string, std::map<std::string, std::string>> entries_;
  std::string current_;
  mutable std::set<std::pair<std::string, std::string>> warned_;
  Event<> changed_;
};

}  // namespace anvil
