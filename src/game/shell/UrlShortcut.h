// Internet shortcut files ("survey.url", "more.url"): INI text whose [InternetShortcut] section
// names the address in its "URL=" line. Only web addresses are handed to the desktop's opener.
#pragma once

#include <string>

// The address of the "URL=" line of the [InternetShortcut] section (key compared without regard
// to case, blanks around the value dropped); "" when there is none.
std::string ParseUrlShortcut(const std::string& text);

// An http or https address with a host and nothing the opener could take for something else:
// no blanks, control characters or quotes.
bool IsWebAddress(const std::string& address);

// Reads the shortcut file; "" when it is missing, too large, or holds no web address.
std::string ReadUrlShortcut(const std::string& path);
