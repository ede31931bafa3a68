// fps-game: the game, headless on the simulated phone (see fps-game --help).

#include <iostream>
#include <string>
#include <vector>

#include "app/session/game_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return fps::app::game_main(args, std::cout, std::cerr);
}
