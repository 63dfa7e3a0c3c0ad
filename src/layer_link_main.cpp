// Linked with one layer's library whole: every symbol that the layer uses
// must come from it or the layers below it.
int main() { return 0; }
