#pragma once
// Keys as a DOS program reads them: an ordinary key is one byte; an extended
// key is byte 0 followed by its scan code ("\0H" for the up arrow). Every
// Terminal delivers keys in this form.
#include <optional>
#include <string>
#include <string_view>

namespace melotar::keys {

// Ordinary keys.
inline constexpr std::string_view kEnter{"\r", 1};
inline constexpr std::string_view kCtrlEnter{"\n", 1};
inline constexpr std::string_view kEsc{"\x1b", 1};
inline constexpr std::string_view kBackspace{"\b", 1};
inline constexpr std::string_view kTab{"\t", 1};
inline constexpr std::string_view kSpace{" ", 1};

// Extended keys: byte 0 and the DOS scan code.
inline constexpr std::string_view kShiftTab{"\0\x0f", 2};
inline constexpr std::string_view kHome{"\0\x47", 2};
inline constexpr std::string_view kUp{"\0\x48", 2};
inline constexpr std::string_view kPgUp{"\0\x49", 2};
inline constexpr std::string_view kLeft{"\0\x4B", 2};
inline constexpr std::string_view kRight{"\0\x4D", 2};
inline constexpr std::string_view kEnd{"\0\x4F", 2};
inline constexpr std::string_view kDown{"\0\x50", 2};
inline constexpr std::string_view kPgDn{"\0\x51", 2};
inline constexpr std::string_view kInsert{"\0\x52", 2};
inline constexpr std::string_view kDelete{"\0\x53", 2};
inline constexpr std::string_view kCtrlLeft{"\0\x73", 2};
inline constexpr std::string_view kCtrlRight{"\0\x74", 2};
inline constexpr std::string_view kCtrlEnd{"\0\x75", 2};
inline constexpr std::string_view kCtrlPgDn{"\0\x76", 2};
inline constexpr std::string_view kCtrlHome{"\0\x77", 2};
inline constexpr std::string_view kCtrlPgUp{"\0\x84", 2};

// Function keys F1-F10 are scan codes 0x3B-0x44, F11 and F12 0x85 and 0x86.
inline constexpr std::string_view kF1{"\0;", 2};
inline constexpr std::string_view kF2{"\0<", 2};
inline constexpr std::string_view kF3{"\0=", 2};
inline constexpr std::string_view kF4{"\0>", 2};
inline constexpr std::string_view kF5{"\0?", 2};
inline constexpr std::string_view kF6{"\0@", 2};
inline constexpr std::string_view kF7{"\0A", 2};
inline constexpr std::string_view kF8{"\0B", 2};
inline constexpr std::string_view kF9{"\0C", 2};
inline constexpr std::string_view kF10{"\0D", 2};
inline constexpr std::string_view kF11{"\0\x85", 2};
inline constexpr std::string_view kF12{"\0\x86", 2};

// Function key n (1-12); "" for another n.
std::string functionKey(int n);

// Alt+letter (either case) or Alt+digit as byte 0 and the DOS scan code
// (Alt+A "\0\x1e", Alt+1 "\0\x78"); "" for any other character.
std::string altKey(char letterOrDigit);

// The upper-case letter or the digit of an Alt key string; nullopt for any
// other key.
std::optional<char> altLetter(std::string_view key);

// True for an extended key (byte 0 and a scan code).
inline bool isExtended(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }

// A readable name for a key: "Up", "F1", "Alt+X", "Enter", "Esc", "'a'",
// "0x07"; "none" for "". For logs, test messages and the screen demo.
std::string keyName(std::string_view key);

}  // namespace melotar::keys
