#pragma once
// What the about window shows of the environment: the record in the runtime's numbering (CPU and
// operating-system types, the runtime's edition, revisions and screen figures) and the texts made
// from it. Pure functions apart from readAboutRecord.
#include <string>

namespace shell {

struct AboutRecord {
    int cpuType = -1; // 0..13, -1 for a CPU outside the table
    int osType = -1;  // 0..6, -1 for a system outside the table
    int osMajor = 0, osMinor = 0, osFixes = 0;
    int runtimeType = 0; // 0 Enterprise, 1 Desktop
    int runtimeMajor = 0, runtimeMinor = 0, runtimeFixes = 0;
    long numberOfColors = 0, screenHeight = 0, screenWidth = 0;
};

struct AboutTexts {
    std::string cpu, os, runtime, colors, height, width;
};

// This machine now (rt::getEnvironment, the kernel's version, the Qt runtime's version).
AboutRecord readAboutRecord();
AboutTexts aboutTexts(const AboutRecord& r);

// "x86_64" -> 3 (Pentium class)...; -1 when the table has no such CPU.
int cpuTypeOf(const std::string& architecture);
// "Windows" 0, "Windows NT" 1...; -1 for any other system (Linux among them).
int osTypeOf(const std::string& kernelType);
// "6.1.0-18-amd64" -> 6, 1, 0.
void revisionsOf(const std::string& version, int& major, int& minor, int& fixes);

} // namespace shell
