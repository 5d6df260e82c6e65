#pragma once
// The makers' contact text of the information windows.
namespace shell {
inline constexpr const char* kContactText =
    "State Statistics Office, School Statistics Cell\n"
    "Data Processing Section\n"
    "Telephone: +00 000 000 0000\n"
    "Mail: statistics-support@example.org\n"
    "Web: www.example.org";
}
