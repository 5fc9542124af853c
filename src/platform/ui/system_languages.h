#pragma once
// The languages the player's system asks for, most wanted first, as it names them: the page's
// navigator.languages ("de-AT", "en-US") in the browser (system_languages_browser.cpp), and on the
// desktop LANGUAGE's list, then LC_ALL, LC_MESSAGES and LANG ("pt_BR.UTF-8")
// (system_languages_desktop.cpp). Empty when the system says nothing. Texts::pick matches them.

#include <string>
#include <vector>

namespace sb {

std::vector<std::string> systemLanguages();

// Tells the page around the game (in the browser) which language the game shows now, so that
// its own words follow; nothing to tell on the desktop.
void tellLanguageShown(const std::string& code);

}  // namespace sb
