// Tests and tools link this instead of the SDL backend: the headless backend is the only one.
