#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/LocalNotifier.h"

namespace anvil {

class FolderLock;
class IChannelSdk;
class SaveFileStore;
class TextResources;

// How a game session is set up by a program.
struct SessionOptions {
  std::filesystem::path saveDir;    // where the save, the backup and the preferences live
  std::filesystem::path tablesDir;  // the designer tables (data/)
  uint64_t seed = 1;
  std::optional<DateTime> now;      // the clock's start; the system clock's reading when absent
  std::string scene = "Play";
  std::string channel = "approve";  // approve | decline | none | desktop
  bool fixedClock = true;           // the clock moves with frame time only (headless runs)
  std::string backend;              // the backend server's address, "off", or empty for the build's addresses
  std::string login = "provider";   // how the social login stand-in signs in: provider | ok | fail (test switches)
  std::string identity;             // the identity provider's address; empty: the build's IDENTITY_URL
  std::string identityAccount;      // an account of the provider to sign in as; empty: this device's own
  std::string identityPassword;     // that account's password (never recorded)
  std::filesystem::path socialProfile;  // the stand-in's account file; empty: SocialProfile.json in saveDir
  std::string deviceLanguage = "en";  // the device's locale code
  std::string permission = "grant";   // the storage permission stand-in: grant | deny | ask
  std::string network = "on";         // network reachability: on | off | desktop (the system's routes)
  std::string adNetwork = "watch";    // the ad networks: watch | skip | empty | desktop
};

// The programs' `--identity-account USER`: the social login signs in as USER, with the password from the
// environment variable kIdentityPasswordVariable (never a command-line word, which every local user can
// read). An error text when the variable is not set; empty when taken.
inline constexpr const char* kIdentityPasswordVariable = "ANVIL_IDENTITY_PASSWORD";
std::string UseIdentityAccount(SessionOptions& options, std::string_view user);

// One running game: the engine context with its services and scenes. The programs (window, headless
// driver, balance runs) each own one and drive its frames.
class GameSession {
 public:
  // Sets up the services and locks the save folder; throws std::runtime_error with a message for a broken
  // data table, an unusable save folder or one that another copy of the game has in use.
  explicit GameSession(SessionOptions options);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Loads the first scene.
  void Start();
  // Starts the first scene again as a new session over the same folder would: a fresh save store that
  // reads only what is on disk, the clock and the random numbers back at the options' start, the scripted
  // channel in the options' mode, the app in the foreground. The other services keep what they hold.
  // Used where building a session would cost more than what it is built for (the fuzz targets).
  void StartOver();
  // Runs frames at the fixed step, moving the clock with them.
  void Frames(long long count);
  // Runs whole frames covering `seconds` of game time.
  void Advance(double seconds);

  Engine& GetEngine() { return *engine_; }
  const SessionOptions& Options() const { return options_; }
  // The clock when it is a fake one (headless), else nullptr.
  FakeClock* Clock() { return fakeClock_; }
  // Why the game cannot save right now (the folder is read-only, the disk full), or nullopt while saves
  // reach the disk; the window shows it to the player.
  std::optional<std::string> SaveTrouble();

  // The notifications that were due at start and shown then.
  const std::vector<LocalNotification>& ShownAtStart() const { return shownAtStart_; }

  // The channel stand-in's record of purchases paid and not acknowledged, in the save folder.
  static constexpr const char* PURCHASE_LEDGER_FILE = "Purchases.txt";

  // Frames a second of game time runs; a frame advances the game by STEP.
  static constexpr int FRAME_RATE = 60;
  static constexpr float STEP = 1.0f / FRAME_RATE;
  // The whole frames in `seconds` of game time, to the nearest: counted by the frame rate, never by the
  // single-precision step, which is a little more than 1/60 s and comes out a frame or two short over a
  // week.
  static long long FramesIn(double seconds) { return std::llround(seconds * FRAME_RATE); }

 private:
  SessionOptions options_;
  std::unique_ptr<FolderLock> lock_;
  std::unique_ptr<Engine> engine_;
  bool saveTroubleLogged_ = false;
  FakeClock* fakeClock_ = nullptr;
  std::vector<LocalNotification> shownAtStart_;
};

}  // namespace anvil
