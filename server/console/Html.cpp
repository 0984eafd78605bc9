/*
 * Builds the HTML shell that every console page is served in, along with the two text encoders
 * that keep stored data from breaking it. Page writes the head, the inline style, the header and
 * the notice, then appends the body its caller has rendered. FormOpen starts each change form and
 * leaves a form and a fieldset open, so whatever it returns must be followed by the fields and
 * then kFormClose. Both take the operator, role and token from the same PageFrame, and nothing is
 * kept between calls.
 */
#include "server/console/Html.h"

#include <cctype>
#include <cstdio>

namespace anvil::server::console {

// Works in one pass over the input, so the ampersands of the entities it writes are not escaped
// again: a<b becomes a&lt;b. Text that is already escaped must not be passed in, since &lt; would
// come out as &amp;lt;.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Encodes byte by byte, so a UTF-8 character of two bytes becomes two %XX groups, and a space
// becomes %20.
std::string UrlEncode(std::string_view text) {
  std::string out;
  for (char c : text) {
    // std::isalnum is undefined for negative values, and %02X needs a value from 0 to 255, so a
    // plain char will not do.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

namespace {

constexpr std::string_view kStyle = R"css(
body{font-family:sans-serif;margin:0;color:#222;background:#f6f6f3}
header{background:#2d3a45;color:#fff;padding:8px 16px;display:flex;gap:16px;align-items:center;flex-wrap:wrap}
header a{color:#fff;text-decoration:none}header a:hover{text-decoration:underline}
header .who{margin-left:auto}header form{display:inline}
main{padding:16px;max-width:1100px}
h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.6em}
table{border-collapse:collapse;background:#fff;margin:8px 0}
th,td{border:1px solid #ccc;padding:4px 8px;text-align:left;vertical-align:top;overflow-wrap:anywhere}
td code{display:block;max-width:32em;font-size:.85em}
th{background:#e8e8e2}
fieldset{border:1px solid #ccc;background:#fff;margin:8px 0;padding:8px}
fieldset[disabled]{opacity:.6}
label{display:inline-block;margin:4px 12px 4px 0}
.notice{padding:8px;background:#dff0d8;border:1px solid #9c9}.error{background:#f2dede;border-color:#c99}
.num{text-align:right}.muted{color:#777}
pre{background:#fff;border:1px solid #ccc;padding:8px;white-space:pre-wrap;word-break:break-all}
)css";

// Page writes these labels without escaping, so they are HTML already, as the &amp; shows.
constexpr std::string_view kNavigation[][2] = {
    {"/", "Dashboard"}, {"/players", "Players"},   {"/coupons", "Coupons"}, {"/postbox", "Postbox"},
    {"/news", "News &amp; service info"}, {"/ranking", "Ranking"}, {"/audit", "Audit trail"},
};

}  // namespace

std::string Page(std::string_view title, const PageFrame& frame, std::string_view body) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>";
  out += Escape(title);
  out += " - Anvil console</title><meta name=\"viewport\" content=\"width=device-width\"><style>";
  out += kStyle;
  out += "</style></head><body><header><strong>Anvil console</strong>";
  // Without an operator there is no session to leave, so the navigation and the sign-out form are
  // both left out.
  if (!frame.operatorName.empty()) {
    for (const auto& [href, name] : kNavigation) {
      out += "<a href=\"" + std::string(href) + "\">" + std::string(name) + "</a>";
    }
    out += "<span class=\"who\">" + Escape(frame.operatorName) + " (" + Escape(frame.role) + ") ";
    out += "<form method=\"post\" action=\"/sign-out\"><input type=\"hidden\" name=\"csrf\" value=\"" + Escape(frame.csrf) +
           "\"><button>Sign out</button></form></span>";
  }
  out += "</header><main><h1>" + Escape(title) + "</h1>";
  if (!frame.notice.empty()) {
    out += std::string("<p class=\"notice") + (frame.noticeIsError ? " error" : "") + "\" role=\"status\">" +
           Escape(frame.notice) + "</p>";
  }
  // Goes in as it stands; any stored text in it must have been through Escape by now.
  out += body;
  out += "</main></body></html>\n";
  return out;
}

std::string FormOpen(std::string_view action, const PageFrame& frame, bool multipart) {
  std::string out = "<form method=\"post\" action=\"" + Escape(action) + "\"";
  if (multipart) out += " enctype=\"multipart/form-data\"";
  out += "><input type=\"hidden\" name=\"csrf\" value=\"" + Escape(frame.csrf) + "\"><fieldset";
  // Any role other than exactly "editor", an empty one included, gets the disabled fieldset. The
  // browser then greys out every control up to kFormClose.
  if (frame.role != "editor") out += " disabled title=\"viewers cannot change anything\"";
  out += ">";
  return out;
}

}  // namespace anvil::server::console
