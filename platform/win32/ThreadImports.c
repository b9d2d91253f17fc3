/* One object of the C++ library calls these two routines of the threads library through import
   pointers, as if that library were a DLL of its own; VCL30.dpl links it in, so the pointers are
   given here. */
#include <pthread.h>

int (*_imp__pthread_mutex_init)(pthread_mutex_t*, const pthread_mutexattr_t*) = pthread_mutex_init;
int (*_imp__pthread_mutex_destroy)(pthread_mutex_t*) = pthread_mutex_destroy;
