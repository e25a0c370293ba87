# A spark or an explosion: gone after its time.
extends Spatial

var left = 0.15

func _physics_process(delta):
	left -= delta
	if left < 0.0:
		queue_free()
