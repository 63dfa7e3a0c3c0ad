// The start of every harness: its private working folder and the App.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterWorkFolder();
    fuzz::TheApp();
    return 0;
}
