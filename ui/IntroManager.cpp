#include "ui/IntroManager.h"

#include "BuildSettings.h"
#include "platform/AddressOpener.h"
#include "platform/Animator.h"
#include "platform/Crypto.h"
#include "platform/DeviceLanguage.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SaveFileStore.h"
#include "platform/SocialLogin.h"
#include "platform/StoragePermission.h"
#include "ui/Languages.h"
#include "ui/Load.h"
#include "ui/PlayOneShot.h"
#include "ui/SceneNames.h"

namespace anvil {
namespace {

constexpr const char* kSavePreference = "Save";
constexpr const char* kGuest = "Guest";

// An integer tag in [low, high]; a value of another type or out of range counts as absent and is logged.
std::optional<int> ReadRanged(const SaveData& data, const char* tag, int low, int high) {
  const ReadResult<int> read = data.Read<int>(tag);
  if (read.status == ReadStatus::Absent) return std::nullopt;
  if (read.status == ReadStatus::WrongType) {
    Log::Warning(std::string("the tag \"") + tag + "\" does not hold a whole number; it is taken as absent");
    return std::nullopt;
  }
  if (read.value < low || read.value > high) {
    Log::Warning(std::string("the tag \"") + tag + "\" holds " + std::to_string(read.value) + ", outside " +
                 std::to_string(low) + ".." + std::to_string(high) + "; it is taken as absent");
    return std::nullopt;
  }
  return read.value;
}

void Open(GameObject* popup) {
  if (!popup) return;
  popup->SetActive(true);
  if (auto* animator = popup->GetComponent<Animator>()) animator->SetTrigger("Open");
}

}  // namespace

void IntroManager::OnStart() {
  // The device code has to be read before StartCheck, which may map it to a language number.
  if (auto* device = GetEngine().Service<DeviceLanguage>()) _lang = device->Code();
  SetActiveIf(_titleImageAni, false);
  StartCheck();
  Login();
  StartRoutine(ConsentLater());
}

void IntroManager::StartCheck() {
  auto* store = GetEngine().Service<SaveFileStore>();
  auto* prefs = GetEngine().Service<PreferenceStore>();
  if (!store) {
    Log::Error("the intro has no save store");
    return;
  }
  const bool remembered = prefs && prefs->HasKey(kSavePreference);
  const LoadResult loaded = store->Load(_saveName);
  if (loaded.status == LoadStatus::Damaged) {
    // The main scene keeps the damaged file aside and restores the backup; the first-run scenes could not
    // write their progress into it, so the player goes straight there.
    Log::Warning("the save file is damaged (" + loaded.reason + "); the start button opens the main scene, which restores the backup");
    _firstVisit = false;
    _sceneProccess = PROGRESS_TUTORIAL_DONE;
  } else if (loaded.status == LoadStatus::Ok) {
    if (auto progress = ReadRanged(loaded.data, "ScPro", 0, static_cast<int>(SCENE_OF_PROGRESS.size()) - 1)) {
      _firstVisit = false;
      _sceneProccess = *progress;
    } else if (remembered) {
      _firstVisit = false;
      (void)prefs->SetInt(kSavePreference, 1);
    } else {
      _firstVisit = true;
    }
    if (auto number = ReadRanged(loaded.data, "LangNum", 0, static_cast<int>(LANGUAGE_NAMES.size()) - 1)) {
      _langNum = *number;
      ApplyLanguage(_langNum);
    } else {
      MapDeviceLanguage();
    }
  } else if (remembered) {
    (void)prefs->SetInt(kSavePreference, 1);
    // The file is gone: the backup may bring the game back, and when it cannot the game still needs a game
    // id of its own (a restored backup brings its own instead).
    SaveTag("UUID", Crypto::NewGuid());
  } else {
    _firstVisit = true;
    SaveTag("UUID", Crypto::NewGuid());
    MapDeviceLanguage();
  }
  if (_firstVisit) _sceneProccess = _firstSceneProccess;

  // The game always starts in English; a returning player's own language comes back at the login.
  SaveTag("LangNum", LANGUAGE_ENGLISH);
  ApplyLanguage(LANGUAGE_ENGLISH);
  if (auto* texts = GetEngine().Service<Localization>(); texts && texts->HasLanguage("English")) {
    texts->SetCurrentLanguage("English");
  }
}

void IntroManager::MapDeviceLanguage() {
  _langNum = LanguageNumberOfDevice(_lang);
  ApplyLanguage(_langNum);
  SaveTag("LangNum", _langNum);
}

// Changes only the language shown, neither _langNum nor the save. A negative number does nothing;
// a number beyond _setLanguage, an empty name or one the table refuses ends in English.
void IntroManager::ApplyLanguage(int number) {
  auto* texts = GetEngine().Service<Localization>();
  if (!texts || number < 0) return;
  const std::string name = static_cast<size_t>(number) < _setLanguage.size() ? _setLanguage[static_cast<size_t>(number)]
                                                                              : std::string();
  if (name.empty() || !texts->SetCurrentLanguage(name)) {
    Log::Warning("language " + std::to_string(number) + " is not in the language table; English is shown");
    texts->SetCurrentLanguage(LANGUAGE_NAMES[LANGUAGE_ENGLISH]);
  }
}

void IntroManager::Login() {
  auto* store = GetEngine().Service<SaveFileStore>();
  auto* login = GetEngine().Service<ISocialLogin>();
  if (_firstVisit) {
    if (!login) {
      SignedIn(false);
      return;
    }
    login->SignIn(this, [this](bool ok) { SignedIn(ok); });
    return;
  }
  ApplyLanguage(_langNum);
  // The language shown is the one kept: without this a chosen language lasted one restart only.
  SaveTag("LangNum", _langNum);
  if (store) {
    if (auto name = store->ReadString(_saveFileName + "NickName")) {
      _nickName = *name;
    } else {
      // A returning player whose save lost its nickname plays as a guest until the login names them.
      _nickName = kGuest;
      SaveTag("NickName", _nickName);
    }
  }
  if (!login) return;
  if (login->IsSignedIn()) {
    UpgradeGuest();
  } else {
    // The desktop signs in again at each start, where a phone would still be signed in.
    login->SignIn(this, [this](bool ok) {
      if (ok) UpgradeGuest();
    });
  }
}

// Settles the nickname for both outcomes. Only a success stores the user id under "StID"; a
// failure leaves that tag as it was.
void IntroManager::SignedIn(bool ok) {
  auto* login = GetEngine().Service<ISocialLogin>();
  if (ok && login) {
    const SocialProfile profile = login->Profile();
    _nickName = profile.userName;
    SaveTag("StID", profile.userId);
  } else {
    Log::Info("the social login failed: the player plays as " + std::string(kGuest));
    _nickName = kGuest;
  }
  SaveTag("NickName", _nickName);
}

void IntroManager::UpgradeGuest() {
  auto* login = GetEngine().Service<ISocialLogin>();
  // A player who already has another nickname keeps it, and the stored user id is not rewritten
  // either.
  if (!login || !login->IsSignedIn() || _nickName != kGuest) return;
  SignedIn(true);
}

Routine IntroManager::ConsentLater() {
  co_await Wait(_consentDelay);
  ConsentAndPermission();
}

// Can run several times: without recorded consent it calls ClickAgreeOKBtn, which records it and
// calls back here, and the second pass goes on to the permission.
void IntroManager::ConsentAndPermission() {
  auto* store = GetEngine().Service<SaveFileStore>();
  const bool consented = consentRecorded_ || (store && store->Exists(_saveFileName + "GDRP"));
  if (!consented) {
    Log::Info("consent recorded without showing the consent popup");
    ClickAgreeOKBtn();
    return;
  }
  auto* permission = GetEngine().Service<IStoragePermission>();
  // With no permission service there is nothing to ask for, so the title is shown directly.
  if (!permission || permission->Granted()) {
    ShowTitle();
  } else {
    Open(_permissionPopUp);
  }
}

void IntroManager::ShowTitle() {
  SetActiveIf(_caution, false);
  SetActiveIf(_titleImageAni, true);
  SetActiveIf(_startBtn, true);
}

void IntroManager::CheckGDRP() { Open(_gDRPPopUp); }

void IntroManager::ClickAgreeBtn() {
  _gDRPOk = !_gDRPOk;
  for (GameObject* mark : _gDRPMark) SetActiveIf(mark, _gDRPOk);
}

void IntroManager::ClickAgreeOKBtn() {
  if (_gDRPPopUp && _gDRPPopUp->ActiveSelf() && !_gDRPOk) Log::Info("consent recorded with its boxes cleared");
  SaveTag("GDRP", true);
  // Set before the call below, because the tag may fail to save; without this flag the two methods
  // would then call each other endlessly.
  consentRecorded_ = true;
  SetActiveIf(_gDRPPopUp, false);
  ConsentAndPermission();
}

void IntroManager::ClickReadBtn() {
  if (auto* opener = GetEngine().Service<IAddressOpener>()) opener->Open(settings::PRIVACY_PAGE_URL);
}

void IntroManager::RequestPermission() {
  auto* permission = GetEngine().Service<IStoragePermission>();
  // Without a permission service, or with the permission already granted, the button just closes
  // the popup and goes on to the title.
  if (permission && !permission->Granted()) {
    permission->Request();
    // The desktop answers at once; a refusal keeps the popup for another try.
    if (!permission->Granted()) return;
  }
  SetActiveIf(_permissionPopUp, false);
  ShowTitle();
}

void IntroManager::ClickPlayBtn() {
  if (_btn) _btn->PlaySound();
  // Guards the table index below; the click sound has already played by then.
  if (!IsSceneProgress(_sceneProccess)) {
    Log::Warning("scene progress " + std::to_string(_sceneProccess) + " names no scene");
    return;
  }
  if (_load) _load->LoadStart(SCENE_OF_PROGRESS[static_cast<size_t>(_sceneProccess)]);
}

// The title image serves as the flag: OnStart hides it and ShowTitle shows it once consent and
// permission are settled.
bool IntroManager::Ready() const { return _titleImageAni && _titleImageAni->ActiveInHierarchy(); }

std::string IntroManager::NextScene() const {
  return IsSceneProgress(_sceneProccess) ? SCENE_OF_PROGRESS[static_cast<size_t>(_sceneProccess)] : std::string();
}

// The store address is the prefix plus the tag, for example "Save.txt?tag=LangNum". A failed write
// is only logged, so callers cannot tell that the value was lost.
void IntroManager::SaveTag(const std::string& tag, SaveValue value) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  if (IoStatus s = store->Write(_saveFileName + tag, std::move(value)); !s.ok()) {
    Log::Warning("\"" + tag + "\" not saved: " + s.message);
  }
}

}  // namespace anvil
