#pragma once

namespace talvern {

class Console;

// A hub chosen in the main window's SwitchList: the console moves to it.
void on_hub_switch(Console& console);

}  // namespace talvern
