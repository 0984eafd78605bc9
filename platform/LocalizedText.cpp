/*
 * Copies a localized text into the Text component of the same object. OnEnable subscribes to
 * language changes and applies the current text, and OnDisable unsubscribes.
 */
#include "platform/LocalizedText.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/UiText.h"

namespace anvil {

void LocalizedText::SetKey(std::string key) {
  key_ = std::move(key);
  // A disabled component only stores the key; OnEnable applies it later.
  if (IsActiveAndEnabled()) Apply();
}

void LocalizedText::Apply() {
  auto* texts = GetEngine().Service<Localization>();
  auto* text = gameObject().GetComponent<Text>();
  if (texts && text) text->SetText(texts->Get(key_));
}

void LocalizedText::OnEnable() {
  if (auto* texts = GetEngine().Service<Localization>()) {
    handler_ = texts->LanguageChanged().Add(this, [this] { Apply(); });
  }
  Apply();
}

void LocalizedText::OnDisable() {
  if (auto* texts = GetEngine().Service<Localization>(); texts && handler_) texts->LanguageChanged().Remove(handler_);
  handler_ = 0;
}

}  // namespace anvil
