// The maker's web addresses. They are settings of the build rather than of the user: change them
// here for a release. The shipped values are placeholders on a reserved example domain.
#pragma once

namespace installer {

// The maker's forum: the uninstall entry's "URLInfoAbout" and "HelpLink".
inline constexpr const char* forumAddress = "https://bbs.example.com/forum-tallowin";
// The update page on that forum: the uninstall entry's "URLUpdateInfo".
inline constexpr const char* updatePageAddress = "https://bbs.example.com/tallowin/update";
// The browser start page set when the user keeps the home-page box ticked.
inline constexpr const char* homePageAddress = "https://www.example.com/";

}  // namespace installer
