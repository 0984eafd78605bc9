#pragma once
#include <string>
#include <string_view>

namespace anvil::server::console {

// Text made safe inside HTML, in an element or a quoted attribute: & < > " ' are written as entities, so a
// nickname, a coupon code or a news title never becomes markup or script.
std::string Escape(std::string_view text);
// A query value: everything but letters, digits and "-._~" written as %XX.
std::string UrlEncode(std::string_view text);

// What every page shows around its body: who is signed in, the navigation, the one-time notice of the
// last change, and the token each form carries.
struct PageFrame {
  std::string operatorName;  // empty on the sign-in page
  std::string role;
  std::string csrf;
  std::string notice;        // "" or the outcome of the last change
  bool noticeIsError = false;
};

// A whole page: doctype, title, the frame and `body` (HTML already escaped by its maker).
std::string Page(std::string_view title, const PageFrame& frame, std::string_view body);

// The opening of a form that posts to `action`, with the CSRF token as a hidden field; a viewer's forms
// are shown disabled. Closed by "</fieldset></form>".
std::string FormOpen(std::string_view action, const PageFrame& frame, bool multipart = false);
inline constexpr std::string_view kFormClose = "</fieldset></form>";

}  // namespace anvil::server::console
