#pragma once
class TForm1;

// The two fixed layouts of the main window (800 x 600 and 1024 x 768 screens).
void SetSmallScreenLayout(TForm1& form);
void SetLargeScreenLayout(TForm1& form);
