// What --help prints, for the whole tool and for each command.

#include "tools/adconfig/commands.h"

namespace fps::tool {

// run() in main.cpp prints this with fputs, so the text goes out as it stands and a percent sign
// would need no doubling. The literals are joined into one string, so a line ends only where \n is
// written. The exit statuses and the "adconfig: " prefix come from main() and report(), and the
// variable's name repeats kPassPhraseVariable, so a change there has to be made here too. With a
// file given, the variable is not looked at, even when the file cannot be read.
const char* const kMainHelp =
    "adconfig: the publisher's tool for the game's configuration documents.\n"
    "\n"
    "Usage: adconfig [--pass-phrase-file FILE] <command> [options]\n"
    "\n"
    "Commands:\n"
    "  encrypt   turn a document's XML into the encrypted text the game reads\n"
    "  decrypt   turn an encrypted document back into its XML, byte for byte\n"
    "  check     apply a chain of documents (local, account, global) the way the game does\n"
    "            and show what each changed and what the configuration ends up holding\n"
    "  serve     serve a folder of documents and images on http://127.0.0.1 for trying them\n"
    "\n"
    "Run 'adconfig <command> --help' for a command's options.\n"
    "\n"
    "The pass phrase:\n"
    "  Documents are encrypted under the game's configuration pass phrase. The tool reads it\n"
    "  from the environment variable FPS_CONFIG_PASSPHRASE, or from the first line of the file\n"
    "  named by --pass-phrase-file (which wins when both are given). It is never taken from\n"
    "  the command line and never printed.\n"
    "\n"
    "Exit status: 0 on success; 1 with one line 'adconfig: <what went wrong>' on stderr.\n";

// run() in main.cpp reads options only up to the command's name and leaves what follows to the
// command, which is why --pass-phrase-file is listed here as well as in kMainHelp.
// read_pass_phrase() strips "\n" or "\r\n" from the first line, so a file saved with either line
// ending gives the same pass phrase; an empty first line is an error.
const char* const kEncryptHelp =
    "Usage: adconfig encrypt [--pass-phrase-file FILE] [--output OUT] [FILE]\n"
    "\n"
    "Encrypts a configuration document (FILE, or standard input) and writes the encrypted\n"
    "text (Base64, one line, then a line break) to OUT or standard output. Every run draws a\n"
    "fresh salt and IV, so the same document never encrypts to the same text twice.\n"
    "\n"
    "  --output OUT, -o OUT      write here: a file is replaced whole (never left half-\n"
    "                            written) and keeps its mode; a FIFO or device is written\n"
    "                            into as it is; a symbolic link is refused\n"
    "  --pass-phrase-file FILE   read the pass phrase from FILE's first line instead of\n"
    "                            FPS_CONFIG_PASSPHRASE\n"
    "\n"
    "Example: adconfig encrypt < account.xml > account.txt\n";

// The wording on line breaks has to stay in step with kEncryptHelp: encrypt ends its text with
// one, decrypt adds none, so that a document taken through both comes back with the same bytes.
// The --output entry refers the reader to kEncryptHelp for the rules on files, devices and links,
// so those are kept in one place.
const char* const kDecryptHelp =
    "Usage: adconfig decrypt [--pass-phrase-file FILE] [--output OUT] [FILE]\n"
    "\n"
    "Decrypts an encrypted document (FILE, or standard input) and writes exactly the\n"
    "document's bytes to OUT or standard output (no line break is added). Fails when the\n"
    "text is not an encrypted document or the pass phrase is wrong.\n"
    "\n"
    "  --output OUT, -o OUT      write here instead of standard output (as for encrypt)\n"
    "  --pass-phrase-file FILE   read the pass phrase from FILE's first line instead of\n"
    "                            FPS_CONFIG_PASSPHRASE\n"
    "\n"
    "Example: adconfig decrypt < build/StreamingAssets/Data.xml > local.xml\n";

const char* const kCheckHelp =
    "Usage: adconfig check [--json] [--plain] [--installed PKG,...] [--kind KIND] FILE...\n"
    "\n"
    "Applies the documents, in the order given, to a fresh configuration store through the\n"
    "game's own document walk: the first as the local document, the second as the account\n"
    "document, the third as the global document, the way the game loads them at start-up.\n"
    "Nothing is fetched: the addresses in the documents are shown, not followed. A document\n"
    "that does not decrypt or is not well-formed XML stops the check, as it stops the game's\n"
    "loading.\n"
    "\n"
    "  --plain                the files are XML, not encrypted (no pass phrase needed)\n"
    "  --kind KIND            apply the next FILE as KIND: local, account or global\n"
    "                         (needed for a fourth document and later)\n"
    "  --installed PKG,...    apps installed on the simulated Android phone: promotion\n"
    "                         entries for them are left out of Iconlist and FullInst_list\n"
    "                         (may be repeated)\n"
    "  --json                 print one JSON object instead of the report: every property\n"
    "                         of the store by name, and \"adorder\": the rows of the ad order\n"
    "                         table as [AdOrder, AdOrderName, AdNumber]\n"
    "  --pass-phrase-file F   read the pass phrase from F's first line instead of\n"
    "                         FPS_CONFIG_PASSPHRASE\n"
    "\n"
    "The report lists, for each document, notes on things the game ignores (misspelt\n"
    "attributes, ids in an account document, orders of a global document with CheckAdmb\n"
    "off) and every property it changed (old \u2192 new); then every property of the store and\n"
    "the ad order table, marking keywords that select no network.\n"
    "\n"
    "Example: adconfig check --plain local.xml account.xml global.xml\n";

// Several numbers here repeat constants kept elsewhere and must change with them: 8642 and 10 are
// kDefaultPort and kDefaultDeadline in serve_command.cpp, and the 30 s is stall_deadline in
// HttpServerOptions. --deadline accepts 1 to 9999. With --port 0 the "Serving" line is the way to
// learn the port, since it prints the one the system chose. The rules on files and folders restate
// look_up() and unsafe_folder(), and the 421 comes from for_this_server().
const char* const kServeHelp =
    "Usage: adconfig serve DIR [--port N] [--deadline S]\n"
    "\n"
    "Serves the files of DIR over HTTP on 127.0.0.1 only (never on other addresses), for\n"
    "trying account and global documents and promotion images before publishing them.\n"
    "Prints 'Serving DIR on http://127.0.0.1:PORT/' when ready and one line per request on\n"
    "stderr; stops cleanly on Ctrl-C (SIGINT) or SIGTERM.\n"
    "\n"
    "Only regular files inside DIR that everyone may read are served: the file's mode has\n"
    "o+r and every folder from / down to it o+x. No folder listings, no '..', no hidden\n"
    "(dot) files, not even through a symbolic link, no symbolic links that lead outside DIR.\n"
    "Requests must use http://127.0.0.1:PORT/ or http://localhost:PORT/ (others get 421).\n"
    "A DIR that holds a build folder (CMakeCache.txt) or a pass phrase file anywhere below\n"
    "it is refused: serve build/publisher. The port is not shared: when another program\n"
    "listens on it, serve says so and stops.\n"
    "\n"
    "  --port N       the port (default 8642, the one the sample local document points at);\n"
    "                 0 picks a free one\n"
    "  --deadline S   seconds a client has to send its whole request (default 10); files\n"
    "                 are streamed, and a client that stops reading for 30 s is dropped\n"
    "\n"
    "Example: adconfig serve build/publisher\n";

}  // namespace fps::tool
