/* A program that never ends by itself, for the checks that must give up on
   one. */
#include <unistd.h>

int main(void) {
  for (;;)
    pause();
}
