#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/keys/Keymap.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrova {

/// A key's character to its Command.
using SingleKeyTable = std::unordered_map<std::string, Command>;
/// A prefix key to the table of its second keys.
using PrefixTable = std::unordered_map<std::string, SingleKeyTable>;
/// Return or Escape to its Command in each Command context that has one.
using SpecialKeyTable = std::unordered_map<KeyBinding, std::map<CommandContext, Command>>;

/// The fixed key tables behind the built-in keymaps, built once on first use.
namespace CommandTables {

const SingleKeyTable& gmailKeys();
const PrefixTable& gmailPrefixes();
const SingleKeyTable& superhumanKeys();
const PrefixTable& superhumanPrefixes();
const SpecialKeyTable& superhumanSpecialKeys();
/// The special keys a keymap has: Superhuman's, or none.
const SpecialKeyTable& specialKeys(BaseKeymap keymap);

/// Every Command's bindings from the three kinds of table, each list in binding order. A special
/// key reaches every distinct Command of its contexts once.
BindingTable table(const SingleKeyTable& keys, const PrefixTable& prefixes, const SpecialKeyTable& specials);

} // namespace CommandTables

/// The built-in Gmail tables as they are, without settings: the layout scan starts from them
/// before the keymap in force is known.
namespace Keymap {

const SingleKeyTable& gmail();
const PrefixTable& prefixes();
/// Every Gmail single key, prefix key and second key.
const std::set<std::string>& characters();

/// The Gmail Command of an unmodified press.
std::optional<Command> command(const KeyInput& input);
/// The press's character when it is a Gmail prefix key and the press is unmodified.
std::optional<std::string> prefix(const KeyInput& input);
/// The Gmail Command of an unmodified press after `prefix`.
std::optional<Command> commandAfterPrefix(std::string_view prefix, const KeyInput& input);

} // namespace Keymap

} // namespace kestrova
