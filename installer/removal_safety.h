// Which directory the removal of an earlier installation may delete, and how the removal script
// names it. The removal deletes a whole tree with administrator rights, and its directory comes
// from the registry, where a user may once have typed a drive or a damaged entry may hold
// anything: before a byte of the script is written, the directory that the command interpreter
// will reach must be an installation of the product and nothing else.
#pragma once

#include "platform/system_paths.h"
#include "platform/text.h"

namespace installer {

// The two paths of the removal script, spelled as the command interpreter will read them: in the
// console's code page, each percent sign doubled so that none is read as a variable.
struct RemovalNames {
  platform::Text directory;   // the directory to remove, ending with a backslash
  platform::Text scriptPath;  // the script's own path, in `tempFolder`, named "Speed.bat"
};

// True, with `names` filled, only when `directory` may be removed as a whole. It is judged as the
// system will act on it: resolved ("." and ".." applied, short names spelled out; a level that is
// missing refuses), and again at its final place through links and substituted drives. Each must
// lie on a local drive, below its root; never the Windows folder or inside it, never a folder
// that the system names or a folder above one, never a folder directly in the users' folder (a
// profile); and the directory must hold the application's own program, "tallowin.exe" or
// "uninstall.exe", directly in it. A relative path, one holding a character that could end the
// script's quotes or line, or system folders that cannot be read refuse. The names are the
// resolved directory and script path in the console's code page, or their short forms when that
// code page cannot spell them; when neither can be spelled, the removal is refused.
bool judgeRemoval(const platform::Text& directory, const platform::Text& tempFolder, RemovalNames& names);

// The spelling of a path in a script that the command interpreter reads in `codePage`: each
// percent sign doubled, then spelled exactly in that code page. False when it cannot be.
bool scriptSpelling(const platform::WidePath& path, std::uint32_t codePage, platform::Text& spelled);

}  // namespace installer
