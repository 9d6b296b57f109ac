/* The parent's own code, in a target whose name a careless dependency might
   also use. */
int parent_support(void) {
  return 5;
}
