/*
 * Plays a bot through a schedule of sessions on one running game and reports its progress. The
 * constructor starts the game, marks the tutorial as done and then builds the hands and the policy
 * that work on it. Play moves the clock to the opening of each session, and PlaySession gives the
 * policy turns until the session's frames are used up. A hook at the end of each frame counts
 * coins and sends the minute samples, so they come on time whichever code ran the frame.
 */
#include "app/sim/Campaign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/ChannelSdk.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"
#include "ui/PopUpManager.h"
#include "ui/SceneNames.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

constexpr double kDaySeconds = 24.0 * 3600.0;
// Play time is counted in frames, 60 to the second, so a minute is 3600 of them.
constexpr long long kFramesPerMinute = 60 * 60;
// A look at the screen is not begun in the last seconds of a session: its gestures would outlast it.
constexpr long long kLastLookFrames = 3 * 60;

}  // namespace

double Schedule::SessionStart(int day, int session) const {
  double every = WAKING_HOURS * 3600.0 / sessionsPerDay;
  // Sessions too long for their share of the waking hours are spread over the whole day. Four of
  // 30 minutes open every 57600 / 4 = 14400 seconds; twenty of 60 minutes would get 2880, less
  // than the 3600 they last, so they open every 86400 / 20 = 4320.
  if (every < SessionSeconds()) every = kDaySeconds / sessionsPerDay;
  return day * kDaySeconds + session * every;
}

DateTime CampaignStart() {
  return *DateTime::FromCivil(CivilTime{2024, 3, 4, Schedule::FIRST_HOUR, 0, 0, 0});
}

Campaign::Campaign(const SimOptions& options, uint64_t seed, const std::filesystem::path& saveDir)
    : schedule_{options.days, options.sessionsPerDay, options.sessionMinutes} {
  SessionOptions session;
  session.saveDir = saveDir;
  session.tablesDir = options.tablesDir;
  session.seed = seed;
  session.now = CampaignStart();
  session.scene = "Play";
  session.channel = "approve";
  game_ = std::make_unique<GameSession>(session);
  game_->Start();
  // The first frame loads the save; play is counted from there.
  game_->Frames(1);
  // The bots start on the main scene as a player past the story and the tutorial, and the save says so:
  // opened through the intro, it goes on where they left it.
  if (auto* store = game_->GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write("Save.txt?tag=ScPro", PROGRESS_TUTORIAL_DONE); !s.ok()) {
      throw std::runtime_error("the campaign's save cannot be written: " + s.message);
    }
  }
  hands_ = std::make_unique<Hands>(*game_);
  policy_ = MakePolicy(options.policy, options.adverts);
  if (!policy_) throw std::runtime_error("unknown policy \"" + options.policy + "\"");
  // Both baselines are taken after the loading frame and before the hook exists, so neither that
  // frame nor the coins already in the save count as play.
  firstFrame_ = game_->GetEngine().FrameCount();
  lastCoin_ = hands_->Manager().Coin();
  // Coins are counted before the sample, so a minute's row includes its last frame. The hook holds
  // a pointer to this campaign, which therefore has to stay alive while frames run.
  game_->GetEngine().AddEndOfFrameHook([this] {
    CountCoins();
    const uint64_t played = game_->GetEngine().FrameCount() - firstFrame_;
    if (onMinute_ && played > 0 && played % kFramesPerMinute == 0) onMinute_(Sample());
  });
}

Campaign::~Campaign() = default;

void Campaign::Play(const std::function<void(const PlayMinute&)>& onMinute, const std::function<void()>& onSession) {
  onMinute_ = onMinute;
  Engine& engine = game_->GetEngine();
  FakeClock& clock = *game_->Clock();
  const DateTime start = CampaignStart();
  for (int day = 0; day < schedule_.days; ++day) {
    for (int session = 0; session < schedule_.sessionsPerDay; ++session) {
      const bool first = day == 0 && session == 0;
      if (!first) {
        // Back from the background at the session's hour: the game measures the time away itself.
        const double away = start.Plus(schedule_.SessionStart(day, session)).SecondsSince(clock.Now());
        // The clock moves while the game is still paused, so the jump counts as time away. When
        // the session before ran past this opening, `away` is not positive and play goes on at
        // once.
        if (away > 0.0) clock.Advance(away);
        engine.SetPaused(false);
      }
      day_ = day;
      session_ = session;
      PlaySession();
      // Taken before the callback, so that Cautions is up to date when the caller reads it there.
      TakeLogs();
      if (onSession) onSession();
      const bool last = day + 1 == schedule_.days && session + 1 == schedule_.sessionsPerDay;
      if (!last) engine.SetPaused(true);
    }
  }
  // Cleared before the quit, so the hook cannot call the caller's function once the schedule is
  // over.
  onMinute_ = nullptr;
  engine.Quit();
  if (auto* store = engine.Service<SaveFileStore>()) (void)store->Flush();
}

void Campaign::PlaySession() {
  Engine& engine = game_->GetEngine();
  policy_->StartSession(*hands_, schedule_.SessionSeconds());
  const uint64_t end = engine.FrameCount() + static_cast<uint64_t>(std::llround(schedule_.SessionSeconds() * 60.0));
  // With a session of 36000 frames, no turn begins from frame 35820 on; the rest is run off below
  // the loop.
  while (engine.FrameCount() + kLastLookFrames < end) {
    const Turn turn = policy_->Play(*hands_);
    TakeLogs();
    // The frames left are not run. The next session still opens at its scheduled hour, because
    // Play works out the time away from the clock.
    if (turn == Turn::Leave) return;
    // At least one frame passes after a turn; a pause rounded to zero could otherwise keep the
    // loop going without the frame count moving.
    const long long pause = std::max(1LL, std::llround(policy_->Pause(turn) * 60.0));
    // A turn runs frames itself and may pass the end. The min keeps the unsigned subtraction from
    // wrapping round and gives 0 instead.
    const long long left = static_cast<long long>(end - std::min(end, engine.FrameCount()));
    game_->Frames(std::min(pause, left));
  }
  if (engine.FrameCount() < end) game_->Frames(static_cast<long long>(end - engine.FrameCount()));
}

// Compares the balances at the ends of two frames, so it sees only the net rise of a frame. A fall
// just moves the baseline.
void Campaign::CountCoins() {
  GameManager& gm = hands_->Manager();
  const double coin = gm.Coin();
  if (coin > lastCoin_) {
    const double gained = coin - lastCoin_;
    const double kill = gm._totalCoin;
    // The difference of two large balances carries their rounding: a few units of the balance's last place.
    const double slack = 1e-9 * gained + 8.0 * std::numeric_limits<double>::epsilon() * coin;
    // With a kill worth 100, a gain of 100 or 500 is put down to kills and one of 300 to other
    // sources.
    auto near = [gained, slack](double amount) { return amount > 0.0 && std::abs(gained - amount) <= slack; };
    (near(kill) || near(5.0 * kill) ? coinFromKills_ : coinFromOther_) += gained;
  }
  lastCoin_ = coin;
}

// Runs after every turn and session and before every sample, and adds to running totals, so it
// relies on each request and entry being handed out once.
void Campaign::TakeLogs() {
  Engine& engine = game_->GetEngine();
  for (const PopupRequest& request : hands_->Popups().TakeRequests()) {
    if (request.name == "CautionPopUp") ++cautions_[request.number];
  }
  if (auto* channel = engine.Service<IChannelSdk>()) {
    for (const ChannelLogEntry& entry : channel->KeptLog().TakeEntries()) {
      if (entry.kind == ChannelLogKind::Advert) ++advertsWatched_;
    }
  }
}

PlayMinute Campaign::Sample() {
  TakeLogs();
  PlayMinute row;
  Engine& engine = game_->GetEngine();
  const DateTime now = game_->Clock()->Now();
  row.minute = static_cast<long long>((engine.FrameCount() - firstFrame_) / kFramesPerMinute);
  // Counted on the game's clock, background time included, whereas `minute` counts played frames
  // only.
  row.days = now.SecondsSince(CampaignStart()) / kDaySeconds;
  row.day = day_ + 1;
  row.session = session_ + 1;
  row.clock = FormatIso8601(now);
  GameManager& gm = hands_->Manager();
  row.coin = gm.Coin();
  row.diamond = gm.Diamond();
  row.chapter = hands_->Fight()._curChapter;
  row.stage = hands_->Fight()._curStage;
  row.chaptersOpen = hands_->Stages()._chapNum;
  const std::vector<int>& best = hands_->Fight()._chapterMaxStage;
  // Stops at the shorter of the two lists; chapters beyond it keep the row's default.
  for (size_t c = 0; c < row.bestStage.size() && c < best.size(); ++c) row.bestStage[c] = best[c];
  for (int kind = 0; kind < KIND_COUNT; ++kind) row.bestTier[static_cast<size_t>(kind)] = hands_->Category(kind)._maxMakeTearLevel;
  if (const WarriorUpgrade* level = hands_->Stages()._warriorUpgrade) row.warriorLevel = level->_curLevel;
  const PlayTally& tally = policy_->Tally();
  row.makesSpent = tally.makesSpent;
  row.merges = tally.merges;
  row.upgradesBought = tally.upgradesBought;
  row.advertsWatched = advertsWatched_;
  row.coinFromKills = coinFromKills_;
  row.coinFromOther = coinFromOther_;
  return row;
}

}  // namespace anvil
