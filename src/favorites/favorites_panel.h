#pragma once

class AMS2ServerBrowser;

// Texts of the favorites panel that follow the language; used when building and when re-labelling.
void set_favorites_texts(AMS2ServerBrowser& app);
