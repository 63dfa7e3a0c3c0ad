/*
 * Declares the chart drawing functions; references need no full TForm1.
 */
#pragma once
class TForm1;

void ShowResultPlots(TForm1& form);
void ShowCorrelationPlots(TForm1& form);
double RoundAxisIncrement(double minimum, double maximum, int n);
