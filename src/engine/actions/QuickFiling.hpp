#pragma once

// A Quick File shortcut carried out in Mail: the mailbox checked first, then the flag, the mark as
// read and the Move or Copy, each through Mail's menus; a filing that stops part-way says what it
// did and how many Undo presses take it back. Works only through the Command's port and keeps no
// state, so it is a function.

#include "engine/actions/ActionResult.hpp"

#include <functional>

namespace kestrova {

class MailPort;
struct QuickFile;

namespace QuickFiling {

ActionResult file(const QuickFile& quickFile, MailPort& mail, bool rowsReadable,
                  const std::function<bool()>& isCancelled);

} // namespace QuickFiling

} // namespace kestrova
