// The listing's columns: one per byte of a line, a tab moving to the next
// multiple of TABSTOP.  The one statement of the tab-stop rule, for the
// scanner that counts columns and the faces that show them.
#pragma once

namespace quor {

constexpr long TABSTOP = 8;

// The 0-based column after a tab that stands at 0-based column `column`.
constexpr long aftertab(long column)
{
    return TABSTOP * (column / TABSTOP + 1);
}

} // namespace quor
