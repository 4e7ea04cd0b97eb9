/* A program that does nothing: the conformance probe copies it wherever a row needs a program
   to be found, and tells from the started process's image which copy ran. */
int main(void) { return 0; }
