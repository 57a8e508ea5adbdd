#pragma once

// The status item's icon, drawn rather than taken from the desktop's theme: a theme's glyph is
// drawn in one colour for one kind of bar and vanishes on the other.

#include <QIcon>

namespace kestrova::ui::StatusIcon {

/// A light keyboard on a filled badge with a light rim, which reads on light and dark bars alike;
/// while Kestrova is disabled the badge is grey and the keyboard struck through. Drawn at the sizes
/// trays ask for.
QIcon icon(bool enabled);

} // namespace kestrova::ui::StatusIcon
