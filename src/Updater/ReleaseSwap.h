#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace Updater {

using LogLine = std::function<void(const std::string &)>;

// An installed copy's current/ folder is replaced by two renames: current/ is set aside, then
// the staged new release becomes current/. Both live in the scratch folder
// <root>/packages/VelopackTemp/, on the same volume as current/, under names that tell them
// apart: "previous" for the set-aside copy, "tmp_<16 letters>" for a staged release.
std::filesystem::path scratchFolder(const std::filesystem::path &root);
std::filesystem::path setAsideFolder(const std::filesystem::path &root);
// A new, unused staging folder's path (not made).
std::filesystem::path newStagingFolder(const std::filesystem::path &root);

// Replaces current/ by `staged`. A folder in use may need a moment, so each rename is tried
// again for a while; when the second one fails for good, the set-aside copy is put back.
// True when the new release is in place (the set-aside copy is then removed).
bool swapInRelease(const std::filesystem::path &root, const std::filesystem::path &staged, std::ostream &log);

// Puts right what an apply that was ended between its two renames left behind: when current/
// is missing and the set-aside copy is there, the copy goes back. Then removes everything else
// in the scratch folder (staged releases, a set-aside copy no longer needed). Only with the
// packages lock held: a running apply holds it.
void recoverInterruptedSwap(const std::filesystem::path &root, const LogLine &log);

} // namespace Updater
