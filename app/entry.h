// The program's entries: the start-up banner and the desktop entry with its closing steps.
#pragma once

#include <string>

// The five banner lines, each ended by a line feed.
std::string banner_text();
// Writes the banner to standard output.
void print_banner();
// Runs the desktop game and its closing steps; gives the process's exit status.
int run_desktop();
