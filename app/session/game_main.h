#pragma once
// The whole of fps-game: reads the command line, runs the session, writes the report.

#include <ostream>
#include <string>
#include <vector>

namespace fps::app {

// `args` are the arguments after the program name. Returns the exit status: 0 when the
// session ended (quit, end of script, time limit) or --help; 1 with one line
// "fps-game: <what went wrong>" on `err` otherwise. The session log goes to --log or `err`.
int game_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fps::app
