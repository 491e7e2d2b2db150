#pragma once

// fmrtool's exit statuses.
namespace fmrtool {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;  // a file that cannot be read or written, is damaged, or clashes
constexpr int exit_usage = 2;   // a bad command line

}  // namespace fmrtool
