#pragma once

namespace selvane::cli {

// Exit statuses of the command-line programs.
constexpr int kExitAllDone = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitWrongArguments = 2;
constexpr int kExitInterrupted = 130; // 128 + SIGINT, as shells report it

} // namespace selvane::cli
