#pragma once
#include <string>

class TForm1;

void ReadDataFile(TForm1& form, const std::string& fileName, const std::string& format);
