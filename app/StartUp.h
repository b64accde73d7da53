#pragma once

class TApplication;

// The program's start-up: application-wide settings, the title, the icon, and the seven
// windows created one after another, Form1 to Form7, each global assigned before its
// creation handler runs. The event loop (TApplication::Run) then shows the main window.
void StartProgram(TApplication& application);
