# drox_add_resources(target script.rc): windres on Windows, our resource compiler elsewhere.
function(drox_add_resources target script)
endfunction()
