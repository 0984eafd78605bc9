#pragma once
#include <string>

namespace anvil {

// The system clipboard of the context. The window provides the real one; headless runs keep the text in
// memory.
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() const = 0;
};

// A clipboard that lives in memory.
class MemoryClipboard final : public IClipboard {
 public:
  void SetText(const std::string& text) override { text_ = text; }
  std::string GetText() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace anvil
