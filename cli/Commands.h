#pragma once

// tessary-cli's subcommands: each loads its input as the workbench's import does, runs one
// engine operation and writes the resulting list.
namespace Commands {

// The whole program: argv[1] names the subcommand. Returns the exit status: 0 on success,
// 1 on an input or output error, 2 on a usage error.
int run(int argc, char** argv);

} // namespace Commands
