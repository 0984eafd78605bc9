/*
 * Builds one running game from a set of options and drives it frame by frame. The constructor
 * claims the save folder, loads the tables and registers the services in the engine; the order
 * matters because later services are built from earlier ones, such as the save store from the
 * clock. Start then loads the scene, and Frames steps the engine, with Advance turning seconds
 * into frames. A hook at the end of each frame writes saves that are due, and the destructor
 * writes what is still pending before the folder lock goes. StartOver reuses the same engine and
 * replaces or resets only part of its state.
 */
#include "app/session/GameSession.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "BuildSettings.h"
#include "backend/BackendPreferences.h"
#include "backend/BackendActivity.h"
#include "backend/Configure.h"
#include "persistence/EquipmentTable.h"
#include "persistence/StarTable.h"
#include "platform/AdNetwork.h"
#include "platform/Camera.h"
#include "platform/ChannelSdk.h"
#include "platform/AddressOpener.h"
#include "platform/Audio.h"
#include "platform/Clipboard.h"
#include "platform/DeviceLanguage.h"
#include "platform/LocalNotifier.h"
#include "platform/Localization.h"
#include "platform/NetworkReachability.h"
#include "platform/StoragePermission.h"
#include "platform/DesktopChannelSdk.h"
#include "platform/HttpClient.h"
#include "platform/PictureCache.h"
#include "platform/FolderLock.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SaveFileStore.h"
#include "platform/ScriptedChannelSdk.h"
#include "platform/SocialLogin.h"
#include "platform/TextResources.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/FetchHttpClient.h"
#endif
#include "scenes/Scenes.h"
#include "shop/ChannelCatalogue.h"
#include "ui/CautionPopups.h"
#include "ui/LanguageTable.h"

namespace anvil {

// The options change only on success. A variable that is set but empty counts as not set, so a
// sign-in with an empty password is refused here.
std::string UseIdentityAccount(SessionOptions& options, std::string_view user) {
  const char* password = std::getenv(kIdentityPasswordVariable);
  if (!password || !*password) {
    return std::string("--identity-account takes the password from the environment variable ") +
           kIdentityPasswordVariable + ", which is not set";
  }
  options.identityAccount = std::string(user);
  options.identityPassword = password;
  return {};
}

// A throw from this constructor skips the destructor, but the members built so far are still
// destroyed. The engine is declared after the lock and so goes first, which keeps the folder
// locked until its services are gone.
GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
  engine_ = std::make_unique<Engine>(options_.seed);
  Engine& engine = *engine_;

  std::error_code ec;
  // Creates missing parent folders too, and a folder that already exists is no error. The lock
  // below needs the folder to be there.
  std::filesystem::create_directories(options_.saveDir, ec);
  if (ec) throw std::runtime_error("cannot use the save folder " + options_.saveDir.string() + ": " + ec.message());
  // One game per save folder: a second copy would overwrite the first one's saves with its own.
  lock_ = std::make_unique<FolderLock>(options_.saveDir);
  // A folder in use by another copy stops the game. A lock that could not be taken for another
  // reason only gives a warning, and the game plays on without it.
  if (lock_->InUse()) {
    throw std::runtime_error("the save folder " + options_.saveDir.string() +
                             " is in use by another copy of the game; close it first or choose another folder");
  }
  if (!lock_->Held()) Log::Warning("the save folder " + options_.saveDir.string() + " " + lock_->Reason() + "; playing unlocked");

  // The tables are read and checked once, at start: a broken table stops the game with its message.
  auto tables = std::make_unique<TextResources>(options_.tablesDir.string());
  // The three tables are loaded through `tables` before it is moved into the engine. After that
  // move the local pointer is null, so new tables have to be loaded above the SetService calls.
  auto starTable = std::make_unique<StarTable>(StarTable::Load(*tables));
  auto equipment = std::make_unique<EquipmentTable>(EquipmentTable::Load(*tables));
  auto texts = LanguageTable::Load(*tables);
  engine.SetService<EquipmentTable>(std::move(equipment));
  engine.SetService<Localization>(std::move(texts));
  engine.SetService<TextResources>(std::move(tables));
  engine.SetService<StarTable>(std::move(starTable));

  // There are three clocks to choose from: a fake one that moves only when Frames advances it, a
  // system clock that runs on from a given start, and the plain system clock.
  if (options_.fixedClock) {
    auto clock = std::make_unique<FakeClock>(options_.now ? *options_.now : SystemClock().Now());
    // The engine owns the clock. The raw pointer is taken before the move and stays null for real
    // clocks, which is how Frames and StartOver know whether there is a clock to drive.
    fakeClock_ = clock.get();
    engine.SetService<IClock>(std::move(clock));
  } else if (options_.now) {
    // A given start runs on in real time, as a device whose clock was set to it.
    engine.SetService<IClock>(std::make_unique<SystemClock>(*options_.now));
  } else {
    engine.SetService<IClock>(std::make_unique<SystemClock>());
  }
  // The store is built with the clock service, so a clock must be registered before this line.
  engine.SetService<SaveFileStore>(
      std::make_unique<SaveFileStore>(options_.saveDir, engine.Service<IClock>()));
  if (const IoStatus writable = engine.Service<SaveFileStore>()->CheckWritable(); !writable.ok()) {
    Log::Warning("the save folder cannot be written, nothing will be kept: " + writable.message);
    // Counts as the first warning, so the end-of-frame hook does not report the same trouble again
    // when a write fails.
    saveTroubleLogged_ = true;
  }
  auto prefs = std::make_unique<PreferenceStore>(MakeDevicePreferences(options_.saveDir / "Preferences.txt"));
  const PreferenceOpenResult opened = prefs->Open();
  // A damaged preference file does not stop the game: the warning names the file it was kept as,
  // and play goes on.
  if (opened.status == LoadStatus::Damaged) {
    Log::Warning("the preference file was damaged (" + opened.reason + "); kept as " + opened.keptAs);
  }
  engine.SetService<PreferenceStore>(std::move(prefs));
  if (options_.channel == "desktop") {
    engine.SetService<IChannelSdk>(std::make_unique<DesktopChannelSdk>(engine, settings::CHANNEL_ENTRY_CLASS));
  } else {
    auto mode = ScriptedChannelSdk::ParseMode(options_.channel);
    if (!mode) throw std::runtime_error("unknown channel mode \"" + options_.channel + "\"");
    engine.SetService<IChannelSdk>(std::make_unique<ScriptedChannelSdk>(engine, *mode, settings::CHANNEL_ENTRY_CLASS));
  }
  // This downcast is unchecked, so a channel class registered above must derive from
  // ChannelSdkBase.
  auto& channel = static_cast<ChannelSdkBase&>(*engine.Service<IChannelSdk>());
  channel.SetCatalogue(ShopChannelCatalogue());
  // The store's record of purchases lives beside the save, as a device keeps it apart from the game's.
  channel.KeepPurchasesIn(options_.saveDir / PURCHASE_LEDGER_FILE);
  if (options_.adNetwork == "desktop") {
    engine.SetService<IAdNetwork>(std::make_unique<DesktopAdNetwork>(engine));
  } else {
    auto adMode = ScriptedAdNetwork::ParseMode(options_.adNetwork);
    if (!adMode) throw std::runtime_error("unknown ad network mode \"" + options_.adNetwork + "\"");
    engine.SetService<IAdNetwork>(std::make_unique<ScriptedAdNetwork>(engine, *adMode));
  }
  auto loginMode = DesktopSocialLogin::ParseMode(options_.login);
  if (!loginMode) throw std::runtime_error("unknown login mode \"" + options_.login + "\"");
  const std::filesystem::path profile =
      options_.socialProfile.empty() ? options_.saveDir / "SocialProfile.json" : options_.socialProfile;
  auto login = std::make_unique<DesktopSocialLogin>(
      engine, profile, *loginMode, options_.identity.empty() ? std::string(settings::IDENTITY_URL) : options_.identity,
      settings::TOKEN_KEY, "Player");
  // The account is handed over while `login` still owns the object, because the next line moves it
  // into the engine.
  if (!options_.identityAccount.empty()) login->UseAccount(options_.identityAccount, options_.identityPassword);
  engine.SetService<ISocialLogin>(std::move(login));
  // Registered after the channel: what the channel's answers grant in a frame reaches the disk in that
  // same frame.
  engine.AddEndOfFrameHook([this, &engine] {
    // The store is looked up at each frame instead of being captured, because StartOver replaces
    // it and a kept pointer would dangle.
    auto* store = engine.Service<SaveFileStore>();
    if (!store) return;
    if (store->HasWritesDueNow()) (void)store->Flush();
    // Said once when saving starts to fail and once when it works again, not at every frame it retries.
    const bool failing = !store->LastWrite().ok();
    // Compares this frame with the one before. Going from working to failing logs the first
    // message, going back logs the second, and two frames in the same state log nothing.
    if (failing && !saveTroubleLogged_) Log::Warning("save not written: " + store->LastWrite().message);
    if (!failing && saveTroubleLogged_) Log::Warning("saving works again");
    saveTroubleLogged_ = failing;
  });
  // An empty option takes the addresses of the build. Other values, "off" included, go to
  // ForServer.
  engine.SetService<PlayORVIK::BackendConfig>(std::make_unique<PlayORVIK::BackendConfig>(
      options_.backend.empty() ? PlayORVIK::BackendConfig::FromBuildSettings()
                               : PlayORVIK::BackendConfig::ForServer(options_.backend)));
  engine.SetService<PlayORVIK::BackendActivity>(std::make_unique<PlayORVIK::BackendActivity>());
#ifdef __EMSCRIPTEN__
  engine.SetService<IHttpClient>(std::make_unique<FetchHttpClient>());
#else
  engine.SetService<IHttpClient>(std::make_unique<CurlHttpClient>());
#endif
  engine.SetService<PictureCache>(std::make_unique<PictureCache>(options_.saveDir / "Pictures"));
  engine.SetService<ICautionPopups>(std::make_unique<CautionPopupsRelay>());
  engine.SetService<IClipboard>(std::make_unique<MemoryClipboard>());
  engine.SetService<IAddressOpener>(std::make_unique<LoggingAddressOpener>());
  engine.SetService<PlayedSounds>(std::make_unique<PlayedSounds>());
  engine.SetService<DeviceLanguage>(std::make_unique<DeviceLanguage>(options_.deviceLanguage));
  auto permission = StandInStoragePermission::ParseMode(options_.permission);
  if (!permission) throw std::runtime_error("unknown permission mode \"" + options_.permission + "\"");
  engine.SetService<IStoragePermission>(std::make_unique<StandInStoragePermission>(*permission));
  if (options_.network == "desktop") {
    engine.SetService<INetworkReachability>(std::make_unique<DesktopReachability>());
  } else if (options_.network == "on" || options_.network == "off") {
    engine.SetService<INetworkReachability>(std::make_unique<FixedReachability>(options_.network == "on"));
  } else {
    throw std::runtime_error("unknown network mode \"" + options_.network + "\"");
  }
  // The clock service is dereferenced here, so this too has to come after the clock is registered.
  auto notifier = std::make_unique<LocalNotifier>(options_.saveDir / "Notifications.txt", *engine.Service<IClock>());
  notifier->Open();
  engine.SetService<LocalNotifier>(std::move(notifier));
  Camera::Of(engine);
  // Makes the scenes known to the engine without loading one. Start looks up its scene by name, so
  // this has to happen first.
  scenes::RegisterScenes(engine);
}

GameSession::~GameSession() {
  if (auto* store = engine_->Service<SaveFileStore>()) {
    // Asks for pending writes, where the frame hook asks only for those due now. No later frame
    // will come, so a write still waiting for its time would otherwise be lost.
    if (store->HasPendingWrites()) (void)store->Flush();
  }
  // The game goes before the lock on its folder does.
  engine_.reset();
}

void GameSession::Start() {
  // Scene names are not checked when the session is built, so an unknown --scene shows up here as
  // an exception.
  if (!engine_->LoadSceneNow(options_.scene)) {
    throw std::runtime_error("no scene named \"" + options_.scene + "\"");
  }
  // Notifications that fell due while the game was closed are shown now.
  if (auto* notifier = engine_->Service<LocalNotifier>()) {
    for (const auto& n : notifier->TakeDue()) {
      Log::Info("notification: " + n.title + ": " + n.message);
      shownAtStart_.push_back(n);
    }
  }
}

void GameSession::StartOver() {
  Engine& engine = *engine_;
  if (engine.Paused()) engine.SetPaused(false);
  // The old store is dropped without a flush, so writes it still held are lost and the new one
  // sees only what reached the disk. That is what makes this behave like a fresh session.
  engine.SetService<SaveFileStore>(std::make_unique<SaveFileStore>(options_.saveDir, engine.Service<IClock>()));
  // With no given start the fake clock is set to its own reading, so it stays where the frames
  // left it. A real clock is not touched.
  if (fakeClock_) fakeClock_->Set(options_.now ? *options_.now : fakeClock_->Now());
  engine.Rand().Seed(options_.seed);
  // The cast gives null for the desktop channel, which has no scripted mode to put back.
  if (auto* scripted = dynamic_cast<ScriptedChannelSdk*>(engine.Service<IChannelSdk>())) {
    if (const auto mode = ScriptedChannelSdk::ParseMode(options_.channel)) scripted->SetMode(*mode);
  }
  Start();
}

void GameSession::Frames(long long count) {
  for (long long i = 0; i < count; ++i) {
    // The clock moves before the step, so code running in a frame already reads that frame's time.
    // Sixty frames move it by about one second, and a count of zero or less runs nothing.
    if (fakeClock_) fakeClock_->Advance(STEP);
    engine_->Step(STEP);
  }
}

// Looks only at the last write, so the trouble is gone as soon as one write succeeds.
std::optional<std::string> GameSession::SaveTrouble() {
  auto* store = engine_->Service<SaveFileStore>();
  if (!store || store->LastWrite().ok()) return std::nullopt;
  return store->LastWrite().message;
}

// Rounding to the nearest frame means 0.5 s runs 30 frames and 0.01 s runs one (0.6 rounded up),
// while 0.008 s runs none (0.48 rounded down).
void GameSession::Advance(double seconds) { Frames(FramesIn(seconds)); }

}  // namespace anvil
