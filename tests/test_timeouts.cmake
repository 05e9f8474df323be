# A run that never ends should fail in a minute, not at the suite's limit of 15. Each of these
# tests stops such a run itself; the limit is for when it cannot.
set_tests_properties(PausedRun.EndsAtItsFrameCountWhilePaused PROPERTIES TIMEOUT 60)
