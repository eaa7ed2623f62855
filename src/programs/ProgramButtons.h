#pragma once

class Tf_Main;

// Gives the main menu's program buttons their pages: each button of a program page that is
// part of the program shows and opens its page as the main menu does. The pages sit a floor
// above the menu, so the program's entry makes this call once the menu exists.
void AttachProgramPages(Tf_Main& menu);
