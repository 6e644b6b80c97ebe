.pragma library

// The focus traps in effect, oldest first: only the newest one holds the keyboard, as the
// newest sheet or view lies over the others.
var active = []

function enter(trap) {
    leave(trap)
    active.push(trap)
}

function leave(trap) {
    const at = active.indexOf(trap)
    if (at >= 0) active.splice(at, 1)
}

function isTop(trap) {
    return active.length > 0 && active[active.length - 1] === trap
}
