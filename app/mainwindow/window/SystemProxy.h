// The proxy the system names for the program's requests: the list the system gives goes to the
// debug output, and its first entry becomes the application's proxy for every request after.
#pragma once

void takeSystemProxy();
