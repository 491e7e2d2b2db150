#pragma once

// Key codes as the console reads them: a plain key gives its character code; an extended key
// gives 0 and then its scan code, and the scan code is the key's code.
namespace key {
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int escape = 27;

constexpr int f1 = 59;
constexpr int f2 = 60;
constexpr int f3 = 61;
constexpr int f4 = 62;
constexpr int f5 = 63;
constexpr int f6 = 64;
constexpr int f7 = 65;
constexpr int f8 = 66;
constexpr int f9 = 67;
constexpr int f10 = 68;
constexpr int home = 71;
constexpr int up = 72;
constexpr int page_up = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int page_down = 81;
constexpr int insert = 82;
constexpr int del = 83;
}  // namespace key
