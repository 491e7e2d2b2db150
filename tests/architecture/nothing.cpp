// The program the libraries are linked into one by one, to show that each links on its own.
int main() { return 0; }
