#pragma once

#include <QStringList>

// The client's default font, Inter, built into the program so that every system shows the
// same one; Chinese text falls back to a CJK face that the system has.
namespace ApplicationFonts {

// Registers the built-in Inter faces; gives the families they add (empty when none loaded).
QStringList registerBuiltIn();

// Makes Inter (with the CJK fall-backs) the application's font.
void applyDefault();

} // namespace ApplicationFonts
