#pragma once
// The file series: many numbered data files (stem + number + ".dat") analysed
// with the window's settings in one run. Each file adds one row to the tables
// "uni_" + stem + ".res" and "bi_" + stem + ".res" and gets its own result
// file "s_" + stem + number + ".res".
class TForm1;

// The series block of a point-pattern run (after the run's start steps).
// A file that the reader refuses gets no row and the series goes on; a file
// that does not exist stops the series with a message, the rows written so
// far kept.
void RunFileSeries(TForm1& form);
