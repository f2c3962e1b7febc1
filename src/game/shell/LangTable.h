// The language table: every user-visible text of the game and a few numeric settings, read from
// one XML file ("Data/Lang/Eng/lang.xml") into the application's typed property maps.
#pragma once

namespace Orvo {
class OrvoAppBase;
}

// The table's path below the working folder or in the archive.
extern const char* const kLanguageTablePath;

// Parses the file through the archive-aware file layer and stores each child of the root
// "variables" element by its element name ("int", "float", "string", "bool", "hex"; other names
// ignored) under its "name" attribute with its "val" attribute converted. False when the file
// cannot be opened, read or parsed (nothing stored then); true otherwise, also without a
// "variables" element.
bool LoadLanguageVariables(Orvo::OrvoAppBase* app, const char* path);
