#include "installer/paths.h"

#include "installer/running_copies.h"

namespace installer {

using platform::Text;

namespace {

bool leadsDoubleByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool forbiddenInPath(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?';
}

// The folder names between backslashes, stepping over double-byte characters, whose second byte
// may be a backslash's or a bar's byte without being one. False on a forbidden character.
bool splitFolders(const Text& path, std::size_t from, std::vector<Text>& names) {
  Text name;
  for (std::size_t i = from; i < path.size(); ++i) {
    const char c = path[i];
    if (leadsDoubleByte(c) && i + 1 < path.size()) {
      name += c;
      name += path[++i];
      continue;
    }
    if (forbiddenInPath(c) || c == ':') return false;
    if (c == '\\' || c == '/') {
      names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  names.push_back(name);
  return true;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool normalisePath(const Text& path, NormalisedPath& out) {
  out = NormalisedPath{};
  std::vector<Text> names;
  if (path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
      isSeparator(path[2])) {
    out.root = lowerAscii(path.substr(0, 2));
    if (!splitFolders(path, 3, names)) return false;
  } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // "\\server\share\..." ; "\\?\" and "\\.\" reach devices and are nothing to remove.
    std::vector<Text> unc;
    if (!splitFolders(path, 2, unc) || unc.size() < 2 || unc[0].empty() || unc[1].empty()) return false;
    if (unc[0] == "?" || unc[0] == ".") return false;
    out.root = lowerAscii("\\\\" + unc[0] + "\\" + unc[1]);
    names.assign(unc.begin() + 2, unc.end());
  } else {
    return false;
  }
  for (Text name : names) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!out.folders.empty()) out.folders.pop_back();
      continue;
    }
    // The system drops trailing dots and blanks: "Windows." and "Windows " are "Windows". A name of
    // nothing but dots and blanks other than "." and ".." means nothing certain.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return false;
    out.folders.push_back(lowerAscii(name));
  }
  return true;
}

bool isAbsolutePath(const Text& path) {
  NormalisedPath ignored;
  return normalisePath(path, ignored);
}

}  // namespace installer
