/*
 * Builds an engine in which the backend plugin runs without a network, and offers a second way to
 * compute its signatures. SetUp hands the services to the engine, then loads a scene whose builder
 * fills plugin_ and handler_. The engine owns the services; the raw pointers let a test move the
 * clock, read or answer requests and change the configuration. A test acts on plugin_, steps the
 * engine with Frames where needed and looks at http_->sent.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../FakeHttpClient.h"
#include "../TestFolder.h"
#include "backend/BackendActivity.h"
#include "backend/Configure.h"
#include "backend/EventHandler.h"
#include "backend/Plugin.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace anvil::test {

// Fixed credentials and identity for signature tests.
inline constexpr const char* kServiceKey = "Ab3Cd4Ef5Gh6Ij7";
inline constexpr const char* kChannel = "quillon";
inline constexpr const char* kSecret = "S3cr3tK3yS3cr3tK3yS3cr3tK3yS3cr3";
inline constexpr const char* kUuid = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
inline constexpr std::int64_t kStart = 1'709'294'400;  // 2024-03-01 12:00:00 UTC

// A scene with the "PlayORVIK" object (Plugin and EventHandler) over a fake transport, fixed keys, a fixed
// clock and a fresh preference file.
class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshTestFolder("backend");
    engine_ = std::make_unique<Engine>(3);
    auto clock = std::make_unique<FakeClock>(DateTime::FromSeconds(kStart));
    // The raw pointer is taken before the move empties the unique_ptr; it is valid as long as the
    // engine holds the service.
    clock_ = clock.get();
    engine_->SetService<IClock>(std::move(clock));
    engine_->SetService<PreferenceStore>(std::make_unique<PreferenceStore>(
        folder_ / "Preferences.txt", "token-key", std::set<std::string, std::less<>>{"PlayORVIKAccessToken"}, random_));
    auto http = std::make_unique<FakeHttpClient>();
    http_ = http.get();
    engine_->SetService<IHttpClient>(std::move(http));
    auto config = std::make_unique<PlayORVIK::BackendConfig>();
    config->apiBase = "http://api.test";
    config->storageBase = "http://api.test/storage";
    config->keys = {kServiceKey, kChannel, kSecret};
    config_ = config.get();
    engine_->SetService<PlayORVIK::BackendConfig>(std::move(config));
    engine_->SetService<PlayORVIK::BackendActivity>(std::make_unique<PlayORVIK::BackendActivity>());
    // The builder runs inside LoadSceneNow, so plugin_ and handler_ are null before that call.
    engine_->RegisterScene("Backend", [this](Scene& scene) {
      GameObject& object = scene.CreateObject("PlayORVIK");
      plugin_ = &object.AddComponent<PlayORVIK::Plugin>();
      handler_ = &object.AddComponent<PlayORVIK::EventHandler>();
    });
    engine_->LoadSceneNow("Backend");
    // The 7 comes back as the form field "version", and kUuid is part of each signed message.
    plugin_->SetInfo(kUuid, "Ada", 7);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step(1.0f / 60.0f);
  }
  PreferenceStore& Prefs() { return *engine_->Service<PreferenceStore>(); }
  // A failed ASSERT here leaves only this helper; the calling test goes on, with the failure
  // recorded.
  void StoreToken(const std::string& token) { ASSERT_TRUE(Prefs().SetString("PlayORVIKAccessToken", token).ok()); }
  // The form of sent request `i`, decoded back into fields.
  static std::string FieldsOf(const HttpRequest& request) { return request.body; }
  static std::string HeaderOf(const HttpRequest& request, std::string_view name) {
    for (const auto& [n, v] : request.headers) {
      if (n == name) return v;
    }
    return "<none>";
  }

  std::filesystem::path folder_;
  // Declared before engine_, so it is destroyed after the engine and the store made with it.
  SeededByteSource random_{11};
  std::unique_ptr<Engine> engine_;
  FakeClock* clock_ = nullptr;
  FakeHttpClient* http_ = nullptr;
  PlayORVIK::BackendConfig* config_ = nullptr;
  PlayORVIK::Plugin* plugin_ = nullptr;
  PlayORVIK::EventHandler* handler_ = nullptr;
};

// The signature as openssl computes it: HMAC-SHA256 of the message under the key, in Base64 (an independent
// computation of what the client signs).
inline std::string OpensslHmac(const std::string& message, const std::string& key) {
  // printf adds no newline, which would otherwise be signed too. Both texts stand in single quotes
  // for the shell, so neither may contain one.
  const std::string command = "printf '%s' '" + message + "' | openssl dgst -sha256 -hmac '" + key + "' -binary | base64";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "<popen failed>";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // The line end that base64 adds is cut by now: a 32-byte digest leaves 44 characters.
  return out;
}

}  // namespace anvil::test
