/*
 * Splits a multipart/form-data body into its named parts. ParseMultipart takes the boundary from
 * the content type, then walks from delimiter to delimiter, reading each part's headers with
 * Parameter and copying out its bytes. It is all or nothing: one malformed part discards those
 * already read.
 */
#include "server/console/Multipart.h"

#include <cctype>

namespace anvil::server::console {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value of `key` among the "; key=value" parameters of a header value, quotes taken off.
std::string Parameter(std::string_view header, std::string_view key) {
  const std::string lower = Lower(header);
  const std::string wanted = std::string(key) + "=";
  std::size_t at = 0;
  while ((at = lower.find(wanted, at)) != std::string::npos) {
    // Accepts a match only at the start of a parameter, so a search for name= passes over the one
    // inside filename=.
    if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ') break;
    at += wanted.size();
  }
  if (at == std::string::npos) return {};
  // The search ran on the lowercased copy, but the value is cut from the original at the same
  // offset, because a boundary is case-sensitive.
  std::string_view value = header.substr(at + wanted.size());
  if (!value.empty() && value.front() == '"') {
    value.remove_prefix(1);
    return std::string(value.substr(0, value.find('"')));
  }
  return std::string(value.substr(0, value.find_first_of("; ")));
}

}  // namespace

std::optional<std::vector<FormPart>> ParseMultipart(std::string_view contentType, std::string_view body) {
  if (!Lower(contentType).starts_with("multipart/form-data")) return std::nullopt;
  const std::string boundary = Parameter(contentType, "boundary");
  // Seventy characters is the longest boundary the multipart standard allows.
  if (boundary.empty() || boundary.size() > 70) return std::nullopt;
  const std::string delimiter = "--" + boundary;
  if (!body.starts_with(delimiter)) return std::nullopt;
  std::vector<FormPart> parts;
  std::size_t at = delimiter.size();
  // At the top of each round, at stands just behind a delimiter, where either -- or a line break
  // must follow.
  while (true) {
    if (body.substr(at, 2) == "--") return parts;  // the closing boundary
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    const std::size_t headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    FormPart part;
    std::string_view headers = body.substr(at, headersEnd - at);
    bool named = false;
    while (!headers.empty()) {
      const std::size_t end = headers.find("\r\n");
      const std::string_view line = headers.substr(0, end);
      headers = end == std::string_view::npos ? std::string_view{} : headers.substr(end + 2);
      if (Lower(line).starts_with("content-disposition:")) {
        part.name = Parameter(line, "name");
        part.filename = Parameter(line, "filename");
        named = !part.name.empty();
      }
    }
    if (!named) return std::nullopt;
    const std::size_t start = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, not to the part, so an upload
    // keeps its exact bytes and an empty field gives an empty body.
    const std::size_t next = body.find("\r\n" + delimiter, start);
    if (next == std::string_view::npos) return std::nullopt;
    part.body = std::string(body.substr(start, next - start));
    parts.push_back(std::move(part));
    at = next + 2 + delimiter.size();
  }
}

}  // namespace anvil::server::console
